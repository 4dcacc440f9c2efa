// The code-table arithmetic shared by the temperature-sensor window and the database build tool.
#include "app/settings/SensorCodeArithmetic.h"

namespace {

// A temperature of -56 plus the bias of 56 gives byte 0, the table's "no data" value.
constexpr float kNoDataTemperature = -56.0f;
constexpr float kTemperatureBias = 56.0f;

}  // namespace

float SensorPointCode(float rt, float resistor) { return rt * kSensorCodeMax / (rt + resistor); }

int SensorCodeByte(int code, const TSensorNeighbour& lower, const TSensorNeighbour& upper) {
  const float lo = lower.Found ? lower.Code : kSensorCodeMin;
  const float hi = upper.Found ? upper.Code : kSensorCodeMax;
  float t = 0;
  // A side without a point, or a neighbour lying exactly at code 0 or 1023, gives no data.
  if (lo == kSensorCodeMin || hi == kSensorCodeMax)
    t = kNoDataTemperature;
  else if (lo == hi)
    t = lower.Temperature;
  else
    t = lower.Temperature + (upper.Temperature - lower.Temperature) * (static_cast<float>(code) - lo) / (hi - lo);
  // Adds the bias and rounds, so t = 20.3 gives 76.8, which is byte 76.
  return static_cast<int>(t + kTemperatureBias + 0.5f);
}
