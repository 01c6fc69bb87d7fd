#pragma once
// carrental-db paper agreement|receipt LOCATION CONTRACT-ID OUT.pdf
int runPaperCommand(int argc, char** argv);
