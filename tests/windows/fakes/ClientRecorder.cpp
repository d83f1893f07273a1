#include "ClientRecorder.h"

#include <cstdarg>
#include <cstdio>
#include <map>
#include <string>

namespace {

std::string record;
std::string lastRecord;
std::map<std::string, int> states;

std::string Hex(unsigned value, int digits) {
    char text[16];
    std::snprintf(text, sizeof(text), "%0*x", digits, value);
    return text;
}

std::string DescribeUtf16(const wchar_t* text) {
    if (!text) return "null";
    std::string out = "u16:";
    for (const wchar_t* unit = text; *unit; ++unit) {
        if (unit != text) out += ' ';
        out += Hex(static_cast<unsigned>(*unit), 4);
    }
    return out;
}

std::string DescribeAnsi(const char* text) {
    if (!text) return "null";
    std::string out = "ansi:";
    for (const char* byte = text; *byte; ++byte) {
        if (byte != text) out += ' ';
        out += Hex(static_cast<unsigned char>(*byte), 2);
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
            case 'w': line += DescribeUtf16(va_arg(arguments, const wchar_t*)); break;
            case 'a': line += DescribeAnsi(va_arg(arguments, const char*)); break;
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
    return found == states.end() ? 0 : found->second;
}
