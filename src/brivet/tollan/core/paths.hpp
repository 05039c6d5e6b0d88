// Plain C++ helpers of the REST client: request paths, query texts and token
// kinds. No Python types here.
#pragma once

#include <string>
#include <string_view>

namespace brivet::tollan::core {

// Personal access tokens of the platform start with this prefix; every other
// token is the token of a running app job.
inline constexpr std::string_view kPersonalTokenPrefix = "brvt_";

// A request path relative to the client's host, made of literal segments and
// ids written between them, e.g. "workspaces/", 3, "/entities/", 12, "/".
class Path {
public:
    Path() { text_.reserve(64); }
    Path& lit(std::string_view segment) {
        text_.append(segment);
        return *this;
    }
    // An id already written as decimal digits.
    Path& id(std::string_view decimal) {
        text_.append(decimal);
        return *this;
    }
    Path& id(long long value);
    const std::string& str() const { return text_; }

private:
    std::string text_;
};

}  // namespace brivet::tollan::core
