#pragma once

// The twelve solver values of the 2-D physics library, as the project's 2-D
// settings last set them (radians for the angles).
//
// The library compiles ten of them in. Two are read at run time here: the
// polygon radius becomes the skin radius of every polygon and edge shape built
// afterwards, and the velocity threshold becomes the restitution threshold of
// every fixture made afterwards. The other ten are kept so that the settings
// stay one record, but the library steps with its compiled values, which equal
// the settings' defaults except the largest translation per step (2, not 100)
// and the largest rotation per step (90 degrees, not 360).
struct Box2DTunables
{
    float polygonRadius = 0.01f;
    float velocityThreshold = 1.0f;
    float maxLinearCorrection = 0.2f;
    float maxAngularCorrection = 8.0f * 0.017453292f;
    float maxTranslation = 100.0f;
    float maxTranslationSquared = 10000.0f;
    float maxRotation = 360.0f * 0.017453292f;
    float maxRotationSquared = (360.0f * 0.017453292f) * (360.0f * 0.017453292f);
    float baumgarte = 0.2f;
    float toiBaumgarte = 0.75f;
    float timeToSleep = 0.5f;
    float linearSleepTolerance = 0.01f;
    float angularSleepTolerance = 2.0f * 0.017453292f;
};

// Process-wide; written on the main thread outside a step.
Box2DTunables& GetBox2DTunables();
