#pragma once

#include <cstdint>

// Conversions between the units the user sees and the bytes the device stores. Values typed by
// the user are rounded to the nearest integer, ties to even, and kept within the byte's range.

// Nearest integer, halves to the even neighbour.
double RoundHalfEven(double value);

// The device's delay tick, 65536/1500 ms, as the single-precision constant the device uses.
constexpr float DelayTickMs = 43.690666f;
float DelayTicksToMs(uint8_t ticks);
uint8_t MsToDelayTicks(double ms);

// Logbook trigger voltage of a Pelkor unit, in steps of 0.2 V.
double TriggerVoltToVolts(uint8_t value);
uint8_t VoltsToTriggerVolt(double volts);

// Switch-on and switch-off voltage of a Vigilnav model 1, in steps of 115/768 V.
double VigilnavTriggerToVolts(uint8_t value);
uint8_t VoltsToVigilnavTrigger(double volts);
