// The program's start-up.
#pragma once

namespace vantorel {

class MainClass {
public:
    static int Main(int argc, char** argv);
};

}  // namespace vantorel
