// Great-circle distances on a spherical earth and packed degree-minute-second angles.
#pragma once

namespace rivex {

// Distance in km between two points given by latitude and longitude in radians.
void earthdistance(double lat1, double long1, double lat2, double long2, double& distance);
// The same, never less than 0.001 km (callers divide by it).
void earthdistancenotzero(double lat1, double long1, double lat2, double long2, double& distance);
// Packed angle D...DMMSS (1234530 is 123 degrees 45 minutes 30 seconds) in radians.
void dmstoradian(int dmsangle, double& radianangle);

}  // namespace rivex
