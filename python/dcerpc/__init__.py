"""DCE/RPC interface modules, one per interface, all served by libkelta.so."""
