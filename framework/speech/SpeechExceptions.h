// The failures of the speech output and of the Speech Dispatcher client.
#pragma once

#include <string>

#include "framework/core/Exceptions.h"

namespace wembric::orvatel {

// No speech back end can be used: neither a screen reader, nor the system voice, nor the daemon.
WEMBRIC_EXCEPTION(NoScreenReadersAvailableException, Exception);
// The back end cannot work on this operating system.
WEMBRIC_EXCEPTION(PlatformNotSupportedException, Exception);
// The connection ended, or could not be read from, while an answer was awaited.
WEMBRIC_EXCEPTION(IOException, Exception);
// The daemon did not answer in time. The connection is closed: it counts as ended.
WEMBRIC_EXCEPTION(TimeoutException, IOException);
// The daemon answered something other than the exchange expects.
WEMBRIC_EXCEPTION(ProtocolViolationException, Exception);
// A number in an answer is not a number.
WEMBRIC_EXCEPTION(FormatException, Exception);
// A number in an answer does not fit its type.
WEMBRIC_EXCEPTION(OverflowException, Exception);

// A socket call failed; ErrorCode is the operating system's error number.
class SocketException : public Exception {
public:
    SocketException(int errorCode, const std::string& message) : Exception(message), errorCode_(errorCode) {}
    int ErrorCode() const { return errorCode_; }

private:
    int errorCode_;
};

}  // namespace wembric::orvatel
