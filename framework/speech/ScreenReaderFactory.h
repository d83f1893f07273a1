// The factory of the real back ends: availability tests and construction as each back end defines.
#pragma once

#include "framework/speech/IScreenReader.h"

namespace wembric::orvatel {

class SystemScreenReaderFactory final : public IScreenReaderFactory {
public:
    bool IsAvailable(ScreenReaderType type) override;
    std::unique_ptr<IScreenReader> Create(ScreenReaderType type) override;
};

}  // namespace wembric::orvatel
