// What every stand-in client library shares: its exports and the result it gives.
#pragma once

#include "ClientRecorder.h"

#define STAND_IN_EXPORT extern "C" __declspec(dllexport)

// Every function that does something returns this failure code: the program must ignore results,
// so a failing call changes nothing it does next.
constexpr int IgnoredResult = 1717;
