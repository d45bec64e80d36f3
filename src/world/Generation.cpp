/*
 * Lays out two rows of pieces from the start position, then moves each forward by at most one
 * piece a frame. Start must find tPlayer, or Update does nothing. Pieces are appended in rising z,
 * which lets recycle take the list's front as the oldest and its back as the furthest ahead.
 */
#include "world/Generation.h"

#include "platform/core/Random.h"
#include "platform/core/Stats.h"

namespace {

// An index in [0, count) of a non-empty list.
size_t draw(size_t count) { return static_cast<size_t>(Random::Range(0, static_cast<int>(count))); }

}  // namespace

GameObject* Generation::spawnPiece(const Template& tmpl, const Vector3& at) {
    if (!tmpl) return nullptr;
    GameObject& piece = scene().spawn(tmpl, at);
    Stats::count("pieces_spawned");
    return &piece;
}

void Generation::Start() {
    tPlayer = scene().findWithTag("Player");
    // Without a runner there is nothing to stream for.
    if (!tPlayer) return;
    tPlayer->setPosition(startPosition);

    if (!buildPrefs.empty()) {
        for (int i = 0; i < 5; ++i) {
            newPosition.z = startPosition.z + buildLength * static_cast<float>(i);
            if (GameObject* piece = spawnPiece(buildPrefs[draw(buildPrefs.size())], newPosition)) buildings.push_back(piece);
        }
    }

    // The run always begins on two pieces of plain floor.
    for (int i = 0; i < 4; ++i) {
        newPositionOb.z = startPosition.z + obstracleLength * static_cast<float>(i);
        GameObject* piece = nullptr;
        if (i < 2) piece = spawnPiece(floorPref, newPositionOb);
        else if (!obstraclePrefs.empty()) piece = spawnPiece(obstraclePrefs[draw(obstraclePrefs.size())], newPositionOb);
        if (piece) obstracles.push_back(piece);
    }
}

void Generation::Update() {
    if (!tPlayer) return;
    // Buildings stay until the player is over 33.6 from the head, obstacles until over 16.85.
    recycle(buildings, buildPrefs, buildLength, 2 * buildLength);
    recycle(obstracles, obstraclePrefs, obstracleLength, obstracleLength);
}

void Generation::recycle(std::list<Ref<GameObject>>& row, const std::vector<Template>& prefs, float length,
                         float threshold) {
    if (row.empty() || prefs.empty()) return;
    GameObject* head = row.front().get();
    GameObject* tail = row.back().get();
    if (!head || !tail) return;

    // Obstacles start at z 0, 16.85, 33.7 and 50.55; a centred player at z 17 drops the first, and
    // the new one lands at 67.4.
    if (mathf::distance(tPlayer->position(), head->position()) > threshold) {
        const float zTail = tail->localPosition().z;
        row.pop_front();
        scene().destroy(head);
        // An empty template adds nothing, leaving the row one piece shorter from then on.
        if (GameObject* piece = spawnPiece(prefs[draw(prefs.size())], {0, 0, zTail + length})) row.push_back(piece);
    }
}
