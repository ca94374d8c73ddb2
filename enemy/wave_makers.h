// Enemies of the wave catalogue that need random draws or the ship's position: one enemy per call.
#pragma once

// Each makes one enemy with the wave's pattern, its draws first, then its flash. t is the wave's clock.
void FallAnywhere(int pattern, int t);           // wave 3
void FallLeft(int pattern, int t);               // wave 8
void FallRight(int pattern, int t);              // wave 9
void ChargeAcross(int pattern, int t);           // wave 14
void FanFromRight(int pattern, int t);           // wave 17
void FanFromLeft(int pattern, int t);            // wave 17
void ChargeFromLeftCorner(int pattern, int t);   // wave 21
void ChargeFromRightCorner(int pattern, int t);  // wave 21
void FallMiddle(int pattern, int t);             // wave 22
void SprayNarrow(int pattern, int t);            // wave 27
void SprayWide(int pattern, int t);              // wave 27
void DriftUp(int pattern, int t);                // wave 32
void CurveOutwards(int pattern, int t);          // wave 34
void StandAnywhere(int pattern, int t);          // wave 35
void CurveInwards(int pattern, int t);           // wave 36
void StandAside(int pattern, int t);             // wave 37
