// Parameters of the inversion, registered as "Image.InversionParams".
#include "inversionparams.h"
#include "frame/registration.h"

TESSEL_REGISTERED_CLASS(CInversionParams)
