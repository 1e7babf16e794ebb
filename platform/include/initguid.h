// GUIDs are defined where they are declared; this header only keeps the usual include working.
#pragma once
