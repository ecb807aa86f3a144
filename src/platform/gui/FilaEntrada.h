#pragma once

// Discards, without dispatching them, the keyboard or mouse (and touch) events that are waiting in
// the queue: touches made while the kiosk was busy are lost instead of acting twice.
void DescartaTecladoPendente();
void DescartaMousePendente();
