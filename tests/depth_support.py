"""Deep or cyclic input must end in RecursionError, never in a full C stack:
whatever the recursion limit allows, and in threads with small stacks."""
import sys
import threading

import pytest

SMALL_STACK = 256 * 1024


def _in_thread(call, stack_size):
    outcome = {}

    def run():
        try:
            outcome["result"] = call()
        except BaseException as error:  # handed back to the test's thread
            outcome["error"] = error

    previous = threading.stack_size(stack_size)
    try:
        thread = threading.Thread(target=run)
        thread.start()
    finally:
        threading.stack_size(previous)
    thread.join()
    if "error" in outcome:
        raise outcome["error"]
    return outcome.get("result")


def raises_recursion_error(call, limits=(10_000, 100_000)):
    """Runs `call()` at each raised recursion limit, in this thread and in a
    thread with a 256 KiB stack; each run must raise RecursionError."""
    previous = sys.getrecursionlimit()
    try:
        for limit in limits:
            sys.setrecursionlimit(limit)
            with pytest.raises(RecursionError):
                call()
            with pytest.raises(RecursionError):
                _in_thread(call, SMALL_STACK)
    finally:
        sys.setrecursionlimit(previous)


def nested(make, depth):
    """make(make(...make(None)...)) `depth` times, built without recursion."""
    value = None
    for _ in range(depth):
        value = make(value)
    return value
