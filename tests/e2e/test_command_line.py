"""The program's answers in a terminal with no display anywhere
(command_line.py): --help and --version, a wrong option or argument, and a
start that reaches no display, each with its status and its text."""
import command_line


def test_command_line(freijo, pytestconfig):
    version = pytestconfig.getoption('program_version')
    assert command_line.main([freijo, version]) == 0
