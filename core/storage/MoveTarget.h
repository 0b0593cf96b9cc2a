#pragma once

namespace qm {

// What a move of the vault would find in the target directory.
enum class MoveTarget {
    // The directory the vault is in now: nothing to move.
    currentDirectory,
    // No vault there (missing, empty, or only unrelated files).
    empty,
    // A copy of this same vault (its secrets open with this vault's key):
    // replaceable after the user agreed.
    earlierCopy,
    // Another vault: never overwritten.
    otherVault,
};

}  // namespace qm
