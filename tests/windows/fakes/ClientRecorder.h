// The record shared by the stand-in client libraries and the test program. Each stand-in library
// writes every call it receives here and reads here the state it reports (a reader running, its
// speaking state). The test program and every stand-in link this one DLL, so all of them share
// the copy loaded in the process.
#pragma once

#ifdef CLIENT_RECORDER_BUILD
#define CLIENT_RECORDER_API extern "C" __declspec(dllexport)
#else
#define CLIENT_RECORDER_API extern "C" __declspec(dllimport)
#endif

// Appends the line "<library> <function>(<arguments>)". Each character of kinds describes one
// argument that follows: 'i' an int, 'w' a UTF-16 string (const wchar_t*, written "u16:" and its
// code units in hex), 'a' an ANSI string (const char*, written "ansi:" and its bytes in hex).
// A null string is written "null".
CLIENT_RECORDER_API void RecordCall(const char* library, const char* function, const char* kinds, ...);
// The calls recorded since the last clear, one line each, every line ended by "\n". The text
// stays valid until the next call of the recorder.
CLIENT_RECORDER_API const char* RecordedCalls();
CLIENT_RECORDER_API void ClearRecordedCalls();

// A state that a stand-in reports, by name; 0 until it is set.
CLIENT_RECORDER_API void SetReportedState(const char* name, int value);
CLIENT_RECORDER_API int ReportedState(const char* name);
