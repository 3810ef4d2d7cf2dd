#pragma once

// The installer's scripted mode: reads the payload appended to the running program and lists its
// packages or installs the chosen ones, with no display. It prints the wizard's texts on the standard
// output and, unlike the wizard, says what went wrong on the standard error and returns a status a
// script can test: 0 done, 1 failed (a damaged installer or a package that could not be installed),
// 2 bad usage.
int runScriptedInstaller(int argc, char** argv);
