// qm27ctl writes UTF-8, as on Linux. A console window on a Chinese Windows shows code page 936 unless
// told otherwise: while one of these exists, a console the program writes to shows UTF-8.
#pragma once

class Utf8Console
{
public:
    Utf8Console();
    ~Utf8Console();
    Utf8Console(const Utf8Console &) = delete;
    Utf8Console &operator=(const Utf8Console &) = delete;

private:
    unsigned m_previous = 0; // the console's code page before; 0 when there is no console
};
