"""Call overhead of a native function against the same function in pure Python.

Target: the native function is not slower (speed-up >= 1.0)."""
from harness import Case, compare

import brivet._runtime_test as native


def first(a, b, c=3):
    return a


class Shape:
    def describe(self, *, upper=False):
        return upper


CASES = [
    Case("positional f(1, 2)", "native(1, 2)", "python(1, 2)"),
    Case("all positional f(1, 2, 3)", "native(1, 2, 3)", "python(1, 2, 3)"),
    Case("keyword f(1, b=2)", "native(1, b=2)", "python(1, b=2)"),
    Case("all keywords f(a=1, b=2, c=3)", "native(a=1, b=2, c=3)", "python(a=1, b=2, c=3)"),
]


def main():
    compare("Function call overhead", "pure-Python function", CASES,
            namespace={"native": native.first, "python": first}, number=1_000_000)


if __name__ == "__main__":
    main()
