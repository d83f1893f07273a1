// Event<Args...>: a list of callbacks called in subscription order. The list is copied before
// dispatch, so a handler may subscribe or unsubscribe (itself included) while it runs.
#pragma once

#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

namespace wembric {

template <class... Args>
class Event {
public:
    using Handler = std::function<void(Args...)>;
    using Token = uint64_t;

    // Adds a handler; the token removes it again.
    Token Subscribe(Handler handler) {
        Token token = ++lastToken_;
        handlers_.push_back({token, std::move(handler)});
        return token;
    }

    void Unsubscribe(Token token) {
        std::erase_if(handlers_, [token](const Entry& entry) { return entry.Id == token; });
    }

    void Invoke(Args... args) const {
        auto snapshot = handlers_;
        for (auto& entry : snapshot) entry.Call(args...);
    }

    std::size_t Count() const { return handlers_.size(); }
    void Clear() { handlers_.clear(); }

private:
    struct Entry {
        Token Id;
        Handler Call;
    };
    std::vector<Entry> handlers_;
    Token lastToken_ = 0;
};

}  // namespace wembric
