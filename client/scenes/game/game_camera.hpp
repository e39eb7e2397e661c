#pragma once
// GameCamera: the game screen's one camera. It is made with the controller and hangs under the
// local player of each new world, zoomed, bounded by the map and centred in what the side panel
// leaves of the window; before a world goes it is taken back under the controller.

#include "engine/core/node.hpp"

namespace engine {
class Camera2D;
} // namespace engine

namespace vandor {

class GameCamera {
public:
    static constexpr float CAMERA_ZOOM = 3.0f;
    static constexpr float SIDE_PANEL_WIDTH = 176.0f; // the right-hand panel the view leaves out
    static constexpr int FIXED_MAP_CAMERA_LIMIT = 10'000'000;
    static constexpr int WORLD_CAMERA_LIMIT = 100'000;

    // Makes the camera, a child of `host` named "Camera".
    explicit GameCamera(engine::Node& host);
    GameCamera(const GameCamera&) = delete;
    GameCamera& operator=(const GameCamera&) = delete;

    // Hangs the camera under `player` (when there is one), bounds it by `limit` each way and
    // makes it current.
    void _attach_camera(engine::Node* player, int limit);
    // A world about to go: a camera inside it goes back under the host.
    void take_back_from(engine::Node& world);

private:
    engine::Node& _host;
    engine::NodeRef<engine::Camera2D> _camera; // made at construction
};

} // namespace vandor
