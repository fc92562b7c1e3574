// How a navigation mesh is built for one kind of agent (a pedestrian, a car): the agent's size and
// what it can climb, and the resolution of the build. Agent types are told apart by agentTypeID.
#pragma once

namespace engine {

struct NavMeshBuildSettings {
    int agentTypeID = 0;
    float agentRadius = 0.5f;  // metres kept clear of the mesh's edges
    float agentHeight = 2;     // clearance needed overhead
    float agentClimb = 0.4f;   // the highest step walked up or down
    float agentSlope = 45;     // degrees: steeper ground is not walkable
    float voxelSize = 0;       // metres per voxel; 0 means a third of the agent radius
    int tileSize = 128;        // voxels along the side of a tile
    float minRegionArea = 2;   // square metres: smaller islands are dropped

    float cellSize() const { return voxelSize > 0 ? voxelSize : agentRadius / 3.0f; }
};

}  // namespace engine
