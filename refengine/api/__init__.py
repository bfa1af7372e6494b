"""The engine's routes, one module per area of the API (`modules.MODULES` lists them for the
server), over the lower packages: storage, masking, signin, readers, text and serving."""
