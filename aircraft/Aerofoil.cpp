/*
 * Registers the component whose curves give a wing its coefficients.
 */
#include "aircraft/Aerofoil.h"

TW_COMPONENT(Aerofoil, tw::WingAerofoil)
