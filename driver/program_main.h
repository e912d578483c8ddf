// The whole program behind main(): prepares the process and the console,
// runs one case and turns a stop into its message and exit code, allocating
// nothing outside the handlers that catch a failure.
#pragma once

namespace tevo {

int ProgramMain(int argc, char** argv);

}  // namespace tevo
