// The arithmetic of the temperature sensors' code tables, written once for the two places that
// compute them: the temperature-sensor window (mdattCodes.cpp) and the build tool that ships the
// reference database's tables (data/tools/make-bd.cpp), so that both give the same bytes.
//
// A characteristic point of a sensor type (its resistance Rt at a temperature) lies at ADC code
// Rt * 1023 / (Rt + R), R being the channel's divider resistor. The station looks a temperature up
// by ADC code: byte k of a channel's table is the temperature at code k plus 56, interpolated
// linearly between the nearest points below and above; 0 stands for -56 degrees, which also means
// "no data". Codes below the lowest or above the highest point, and codes next to a point lying
// exactly at code 0 or 1023, have no data. Single precision throughout, as the station's tools
// compute it. Plain arithmetic only: the build tool links nothing of the program's layers.
#pragma once

inline constexpr int kSensorCodeCount = 1024;
inline constexpr float kSensorCodeMin = 0.0f;
inline constexpr float kSensorCodeMax = 1023.0f;

// The characteristic point nearest to a code on one side; Found is false when there is none
// between the code and that side's end of the range.
struct TSensorNeighbour {
  bool Found = false;
  float Code = 0;
  float Temperature = 0;
};

// The ADC code of a point of resistance rt on a channel with the divider resistor resistor.
float SensorPointCode(float rt, float resistor);

// The table byte of code from its neighbours below (lower) and above (upper); halves go up.
int SensorCodeByte(int code, const TSensorNeighbour& lower, const TSensorNeighbour& upper);
