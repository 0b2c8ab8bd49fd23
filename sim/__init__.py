"""A simulated test station, for the demo and the tests. Nothing in this package is installed into a host."""
