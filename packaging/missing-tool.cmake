# A test whose tool is not installed: fails and names the package that brings it.
message(FATAL_ERROR "${TOOL} is not installed (Debian package ${PACKAGE}); tools/test.sh installs it")
