#pragma once

// Each Qt Test class of the windows runs through one of these; the program's
// main runs them all and fails if any of them does.
int RunImageViewTests(int argc, char** argv);
int RunMainWindowTests(int argc, char** argv);
int RunPrepareClickTests(int argc, char** argv);
int RunProcessTemplatesWindowTests(int argc, char** argv);
int RunWindowSettingsTests(int argc, char** argv);
int RunTemplateBrowserTests(int argc, char** argv);
