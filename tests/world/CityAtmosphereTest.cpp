// A city's daylight holds while its map is shown: the sun, fog and sky are the city's, and hiding the
// map gives the plain defaults back, unless another city has been shown in the meantime.
#include <gtest/gtest.h>

#include "platform/engine/GameObject.h"
#include "platform/engine/Runtime.h"
#include "platform/render/RenderSettings.h"
#include "world/CityAtmosphere.h"

using engine::RenderSettings;

TEST(CityAtmosphere, ShowingAMapLightsItAndHidingItRestoresTheDefaultsUnlessAnotherCityTookOver) {
    engine::Runtime runtime;
    RenderSettings::ResetForTests();
    engine::GameObject* first = engine::GameObject::Create("Map_Townscape");
    engine::GameObject* second = engine::GameObject::Create("Map_Ruvirur");
    second->SetActive(false);
    CityAtmosphere* firstCity = CityAtmosphere::AddTo(*first);
    CityAtmosphere* secondCity = CityAtmosphere::AddTo(*second);

    EXPECT_EQ(RenderSettings::sun.get(), firstCity->sun.get());
    EXPECT_TRUE(RenderSettings::fog.enabled);
    EXPECT_LT(RenderSettings::fog.endDistance, 900) << "the fog closes before the far plane";
    EXPECT_TRUE(RenderSettings::sky.clouds);

    second->SetActive(true);  // shown before the first is hidden
    first->SetActive(false);
    EXPECT_EQ(RenderSettings::sun.get(), secondCity->sun.get());
    EXPECT_TRUE(RenderSettings::fog.enabled);

    second->SetActive(false);
    EXPECT_FALSE(RenderSettings::sun);
    EXPECT_FALSE(RenderSettings::fog.enabled);
    EXPECT_FALSE(RenderSettings::sky.clouds);
    RenderSettings::ResetForTests();
}
