#pragma once
// Single key presses from standard input while it is a terminal: no echo, no line buffering, for
// as long as the reader exists.
enum class Key { None, Space, Left, Right, Next, Previous, Louder, Softer, Quit, Other };

class KeyReader {
public:
    KeyReader();   // switches the terminal to single keys when standard input is one
    ~KeyReader();  // puts the terminal back
    bool active() const { return active_; }
    // The next key, waiting up to timeoutMs; None when none came (or without a terminal, after
    // the wait).
    Key read(int timeoutMs);

    KeyReader(const KeyReader&) = delete;
    KeyReader& operator=(const KeyReader&) = delete;

private:
    bool active_ = false;
    unsigned char saved_[64] = {};  // the terminal's settings before
};
