"""The session ending under the running program, two ways, each with exit
status 0 (session_end.py): the X server gone, and a log-out through a
session manager with the error box open."""
import session_end


def test_session_end(freijo, session_manager, window_rules, layout_dump):
    assert session_end.main([freijo, session_manager, window_rules, layout_dump]) == 0
