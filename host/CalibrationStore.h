#ifndef HOST_CALIBRATIONSTORE_H
#define HOST_CALIBRATIONSTORE_H

// The calibration the framework keeps for the process: writeCalibration stores the handler's
// transform here, readCalibration applies what is stored. The host saves it elsewhere and
// brings it back with these (touchhost's calibration file).
//
// The transform: screen = (c[0]*x + c[1]*y + c[2], c[3]*x + c[4]*y + c[5]).

namespace host {

// False, leaving `coefficients` alone, while nothing has been stored.
bool storedCalibration(double coefficients[6]);
void storeCalibration(const double coefficients[6]);

}  // namespace host

#endif
