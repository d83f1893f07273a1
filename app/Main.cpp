/*
 * Hands the command line unchanged to vantorel::MainClass::Main, whose result becomes the exit
 * status.
 */
#include "shell/MainClass.h"

int main(int argc, char** argv) { return vantorel::MainClass::Main(argc, argv); }
