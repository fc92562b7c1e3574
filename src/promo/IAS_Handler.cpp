#include "promo/IAS_Handler.h"

void IAS_Handler::OnControllerSelect() {}
