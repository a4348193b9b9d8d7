#pragma once

#include <cstdint>
#include <string>
#include <vector>

// A tool's command line: options by long name ("--frames 10", "--frames=10") or one-letter name
// ("-o out.wav"), and positional arguments in order. Only the options given to parse are accepted.
struct OptionRule {
    std::string longName;  // without the dashes; may be empty
    char shortName;        // 0 when the option has none
    bool takesValue;
    bool repeatable = false;  // may be given more than once; values() gives every value in order
};

class CommandLine {
public:
    // Parses args (the arguments after the program's name). False with a message in error for an
    // unknown option, a missing value or a repeated option.
    bool parse(const std::vector<std::string>& args, const std::vector<OptionRule>& options,
               std::string& error);

    // Whether the option (by long name, or by its one-letter name when it has no long one) was
    // given.
    bool has(const std::string& name) const;
    // The option's value; empty when not given.
    std::string value(const std::string& name) const;
    // Every value of the option, in the order given.
    std::vector<std::string> values(const std::string& name) const;
    const std::vector<std::string>& positionals() const { return positionals_; }

private:
    struct Given {
        std::string name;
        std::string value;
    };
    std::vector<Given> given_;
    std::vector<std::string> positionals_;
};

// Parses a whole decimal number in 0..max; false for anything else (signs, spaces, overflow).
bool ParseUnsigned(const std::string& text, uint64_t max, uint64_t& result);
// Parses a finite, non-negative decimal number such as "2" or "1.5".
bool ParseNonNegative(const std::string& text, double& result);
