#pragma once

// The 3-D physics' steps of the player loop, reading the time manager
// directly; the loop's table of steps calls them.

// Before the fixed-step loop while the time scale is near zero: nothing to do.
void PhysicsPaused();
// In the first fixed step of a frame, before FixedUpdate.
void PhysicsBeforeFixedSteps();
// In every fixed step, after FixedUpdate: one step of the fixed time step.
void PhysicsFixedStep();
// Once per frame after the fixed steps: interpolation.
void PhysicsAfterFixedSteps();
// In a rendering frame, before the cameras: the cloth step and its read-back.
void PhysicsPreRender();
