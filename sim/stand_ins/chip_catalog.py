"""Stands in for the host's catalogue of chips."""


class ChipCatalog:
    def get_chip_name(self, family_id, variant_id):
        return f"SIM {family_id:02X}-{variant_id:02X}"
