"""What the form module's first calls in a process make for later calls is made when the module loads: a second
thread let in during a first call (by the collector running an app finalizer) never waits for the first."""
import pytest

from fresh_interpreter import run_python

FIRST_CALLS = {
    "summary": "form._deserialize_summary(argument)",
    "dotted key": "form._get_key_recursive(argument, 'a.b')",
}


@pytest.mark.parametrize("call", FIRST_CALLS.values(), ids=FIRST_CALLS.keys())
def test_a_thread_let_in_during_a_first_call_finishes_its_own(call):
    out = run_python(f"""
        import gc, threading, time
        import brivet.parametrization as form

        argument = {{"a": {{"b": 1, "value": 2}}}}
        finished = []

        def second():
            {call}
            finished.append("second" if running else "second, after the first call")

        running = []

        class Finalizer:
            def __del__(self):
                # Runs inside the first call's first allocation; the second thread gets the interpreter meanwhile.
                thread = threading.Thread(target=second)
                thread.start()
                time.sleep(0.2)

        gc.collect()
        garbage = Finalizer()  # the youngest garbage: the next collection finds it
        garbage.cycle = garbage
        del garbage
        gc.set_threshold(1)  # the call's first allocation starts a collection
        running.append(True)
        {call}
        running.clear()
        gc.set_threshold(700)
        finished.append("first")
        for thread in threading.enumerate():
            if thread is not threading.current_thread():
                thread.join()
        print(sorted(finished))
    """, timeout=60)
    assert out.strip() == "['first', 'second']"
