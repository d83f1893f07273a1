/*
 * Keeps the call record and the reported states in this DLL's globals, so the test program and
 * every client library that call its exports share the same data. RecordCall formats one line per
 * call from a variadic list described by kinds, RecordedCalls returns a copy of the record, and
 * SetReportedState and ReportedState store and read named integers.
 */
#include "ClientRecorder.h"

#include <cstdarg>
#include <cstdio>
#include <map>
#include <string>
#include <type_traits>

namespace {

std::string record;
// Holds the copy whose text RecordedCalls returns, so the pointer stays valid while record
// changes, until the next RecordedCalls.
std::string lastRecord;
std::map<std::string, int> states;

std::string Hex(unsigned value, int digits) {
    char text[16];
    std::snprintf(text, sizeof(text), "%0*x", digits, value);
    return text;
}

// "<prefix><unit> <unit>...", each unit in hex, up to the terminating NUL; "null" for no text.
template <class Unit>
std::string DescribeText(const char* prefix, const Unit* text, int digits) {
    if (!text) return "null";
    std::string out = prefix;
    // Stops at the NUL, so an empty string gives only the prefix.
    for (const Unit* unit = text; *unit; ++unit) {
        if (unit != text) out += ' ';
        out += Hex(static_cast<std::make_unsigned_t<Unit>>(*unit), digits);
    }
    return out;
}

}  // namespace

void RecordCall(const char* library, const char* function, const char* kinds, ...) {
    std::string line = std::string(library) + " " + function + "(";
    va_list arguments;
    va_start(arguments, kinds);
    for (const char* kind = kinds; *kind; ++kind) {
        if (kind != kinds) line += ", ";
        switch (*kind) {
            case 'i': line += std::to_string(va_arg(arguments, int)); break;
            case 'w': line += DescribeText("u16:", va_arg(arguments, const wchar_t*), 4); break;
            case 'a': line += DescribeText("ansi:", va_arg(arguments, const char*), 2); break;
            // An unknown kind letter writes "?" without reading an argument.
            default: line += "?"; break;
        }
    }
    va_end(arguments);
    record += line + ")\n";
}

const char* RecordedCalls() {
    lastRecord = record;
    return lastRecord.c_str();
}

void ClearRecordedCalls() { record.clear(); }

void SetReportedState(const char* name, int value) { states[name] = value; }

int ReportedState(const char* name) {
    auto found = states.find(name);
    // A name that was never set reads as 0.
    return found == states.end() ? 0 : found->second;
}
