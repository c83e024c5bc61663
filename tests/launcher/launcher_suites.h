#pragma once

// Each Qt Test class of the launcher runs through one of these; the program's
// main runs them all and fails if any of them does.
int RunScriptClickTests(int argc, char** argv);
int RunFrmHomeLayoutTests(int argc, char** argv);
