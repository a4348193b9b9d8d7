#pragma once

// Elementary functions for the instrument synthesis, built only from IEEE-exact operations
// (add, multiply, divide, sqrt, scaling by powers of two). The C library's sin, exp and log may
// round differently on each platform; these give the same bits everywhere, so a song source
// compiles to the same image on every build.

constexpr double SynthPi = 3.14159265358979323846;

double SynthSin(double x);
double SynthCos(double x);
double SynthTan(double x);
double SynthExp(double x);
double SynthLog(double x);  // natural logarithm; x must be positive
double SynthExp2(double x);
double SynthLog2(double x);
double SynthTanh(double x);
