// What the tests' build of the unzip library adds to the shipped one: its worker count fixed
// from outside, so a test that drives the library through the component can run it on one
// thread or on a pool of a chosen size. The shipped library exports only its two entry points.

#include "WorkerCount.h"

extern "C" __attribute__((visibility("default"))) void UnzSetWorkersForTesting(unsigned workers) {
  k38::unz::SetUnpackWorkersForTesting(workers);
}
