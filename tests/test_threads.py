"""Every module's representative operations from 8 threads at once, on shared
and on separate instances, give the single-threaded results."""
import warnings

import pytest

from threads import collect, run_in_threads

_CASES = [(f"{module}: {label}", setup, run) for module, _, operations in collect()
          for label, setup, run in operations]


@pytest.mark.parametrize("shared", [True, False], ids=["shared", "separate"])
@pytest.mark.parametrize("label, setup, run", _CASES, ids=[label for label, _, _ in _CASES])
def test_operation_in_threads_gives_the_single_threaded_result(label, setup, run, shared):
    with warnings.catch_warnings():
        warnings.simplefilter("ignore")  # the warnings filters are not thread-safe to record
        expected = run(setup())
        results = run_in_threads(setup, run, shared)
    assert all(result == expected for result in results)
