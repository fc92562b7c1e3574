/*
 * Writes the total and the session distance to a label each time the component is enabled. The
 * text then stays as it is until the next enable, since there is no per-frame update.
 */
#include "ui/DisplayMilesDriven.h"

#include "platform/engine/Format.h"
#include "platform/widgets/Label.h"
#include "vehicle/VehicleManager.h"

void DisplayMilesDriven::Awake() {
    if (!SelfUILabel) SelfUILabel = GetComponent<engine::Label>();
}

void DisplayMilesDriven::OnEnable() {
    engine::Label* label = SelfUILabel.get();
    const VehicleManager* vehicles = VehicleManager::Instance;
    if (!label || !vehicles) return;
    label->SetText("[FFEE00][b]" + engine::Format::General(vehicles->TotalDriveDistance) +
                   "[/b][-] total miles driven\n[sup][FFBB00]" +
                   engine::Format::General(vehicles->TotalDriveDistanceSession) + "[-] this session[/sup]");
}
