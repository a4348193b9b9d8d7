#include "audio/directsound/output_device.h"

OutputDevice::~OutputDevice() = default;
