#include "run/program.h"

int main() { return quendral::RunProgram(); }
