# Files of the drawing module.
