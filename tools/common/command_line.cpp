/*
 * Parses a tool's arguments against a list of OptionRules, recording each accepted option under
 * one key and keeping everything else as positionals, in order. has, value and values then search
 * that record. Every parse clears the previous results first, so one CommandLine can be parsed
 * again. ParseUnsigned and ParseNonNegative check the text of option values before converting it.
 */
#include "tools/common/command_line.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>

namespace {

// A rule is stored under its long name when it has one, otherwise under its letter. "-o" and
// "--output" for the same rule therefore share one key, including for the repeat check.
std::string KeyOf(const OptionRule& rule) {
    return rule.longName.empty() ? std::string(1, rule.shortName) : rule.longName;
}

}  // namespace

bool CommandLine::parse(const std::vector<std::string>& args,
                        const std::vector<OptionRule>& options, std::string& error) {
    given_.clear();
    positionals_.clear();
    bool optionsEnded = false;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        // A lone "-", as used for standard output, is a positional, as is anything after "--" or
        // anything not starting with a dash.
        if (optionsEnded || arg.size() < 2 || arg[0] != '-') {
            positionals_.push_back(arg);
            continue;
        }
        if (arg == "--") {
            optionsEnded = true;
            continue;
        }
        const OptionRule* rule = nullptr;
        std::string inlineValue;
        bool hasInlineValue = false;
        if (arg[1] == '-') {
            std::string name = arg.substr(2);
            size_t equals = name.find('=');
            if (equals != std::string::npos) {
                inlineValue = name.substr(equals + 1);
                hasInlineValue = true;
                name = name.substr(0, equals);
            }
            for (const OptionRule& s : options)
                if (!s.longName.empty() && s.longName == name) rule = &s;
        } else if (arg.size() == 2) {
            for (const OptionRule& s : options)
                if (s.shortName != 0 && s.shortName == arg[1]) rule = &s;
        }
        if (rule == nullptr) {
            error = "unknown option " + arg;
            return false;
        }
        std::string key = KeyOf(*rule);
        if (!rule->repeatable && has(key)) {
            error = "option " + arg + " given twice";
            return false;
        }
        Given option{key, ""};
        if (rule->takesValue) {
            if (hasInlineValue) {
                option.value = inlineValue;
            } else if (i + 1 < args.size()) {
                // Without "=", the next argument is taken as the value even when it starts with a
                // dash, so "-o -" gives the value "-".
                option.value = args[++i];
            } else {
                error = "option " + arg + " needs a value";
                return false;
            }
        } else if (hasInlineValue) {
            error = "option " + arg + " takes no value";
            return false;
        }
        given_.push_back(option);
    }
    return true;
}

bool CommandLine::has(const std::string& name) const {
    for (const Given& option : given_)
        if (option.name == name) return true;
    return false;
}

std::string CommandLine::value(const std::string& name) const {
    for (const Given& option : given_)
        if (option.name == name) return option.value;
    return std::string();
}

std::vector<std::string> CommandLine::values(const std::string& name) const {
    std::vector<std::string> all;
    for (const Given& option : given_)
        if (option.name == name) all.push_back(option.value);
    return all;
}

// Before each step, the code checks that value × 10 + digit stays within max, so nothing wraps.
// With max 255, "255" passes, but "256" fails at the last digit because 25 > (255 - 6) / 10 = 24.
// The 20-character cap is the length of the largest uint64_t, and leading zeros are accepted.
bool ParseUnsigned(const std::string& text, uint64_t max, uint64_t& result) {
    if (text.empty() || text.size() > 20) return false;
    uint64_t value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return false;
        uint64_t digit = static_cast<uint64_t>(c - '0');
        if (digit > max || value > (max - digit) / 10) return false;
        value = value * 10 + digit;
    }
    result = value;
    return true;
}

bool ParseNonNegative(const std::string& text, double& result) {
    // The first-character test rejects text that strtod would otherwise accept, such as signs,
    // leading spaces, "inf" and "nan". end must then reach the end of the text, so "1.5x" fails,
    // and an out-of-range value fails through errno.
    if (text.empty() || !((text[0] >= '0' && text[0] <= '9') || text[0] == '.')) return false;
    errno = 0;
    char* end = nullptr;
    double value = std::strtod(text.c_str(), &end);
    if (errno != 0 || end != text.c_str() + text.size() || !std::isfinite(value) || value < 0)
        return false;
    result = value;
    return true;
}
