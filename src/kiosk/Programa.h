#pragma once

class TAplicacaoQt;

// The kiosk program: refuses a second instance on the same desktop, then runs the kiosk window
// until the application terminates. Returns the process exit code.
int ExecutaQuiosque(TAplicacaoQt& app);
