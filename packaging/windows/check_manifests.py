#!/usr/bin/env python3
"""Checks the winget manifest set and the Scoop manifest that make dist writes
(packaging/windows/manifests.cmake) against the fields and forms each format requires, as the
formats' documentation gives them, and, with --artifacts, that each hash is that of the file its
address names in the release folder.

Usage: check_manifests.py DIST
DIST is the release folder: every winget set in DIST/winget/IDENTIFIER/VERSION/ and every Scoop
manifest DIST/scoop/*.json is checked, and each hash against the file of that name in DIST.
Prints one line per fault and exits 1 when there is any; exits 0 and prints nothing otherwise.
"""
import argparse
import hashlib
import json
import os
import re
import sys

import yaml

# winget: schema 1.6.0 of the singleton-free manifest set (version, installer, locale files).
PART = r'[^.\s\\/:*?"<>|\x01-\x1f]{1,32}'
IDENTIFIER = re.compile(rf'^{PART}(\.{PART}){{1,7}}$')
VERSION = re.compile(r'^[^\\/:*?"<>|\x01-\x1f]{1,128}$')
LOCALE = re.compile(r'^([a-zA-Z]{2,3}|[iI]-[a-zA-Z]+|[xX]-[a-zA-Z]{1,8})(-[a-zA-Z]{1,8})*$')
MANIFEST_VERSION = re.compile(r'^(0|[1-9][0-9]{0,3}|[1-5][0-9]{4}|6[0-4][0-9]{3}|65[0-4][0-9]{2}|'
                              r'655[0-2][0-9]|6553[0-5])(\.(0|[1-9][0-9]{0,4})){2}$')
URL = re.compile(r'^[Hh][Tt][Tt][Pp][Ss]?://.+$')
SHA256 = re.compile(r'^[A-Fa-f0-9]{64}$')
COMMON = {'PackageIdentifier', 'PackageVersion', 'ManifestType', 'ManifestVersion'}
INSTALLER_SWITCHES = {'Silent', 'SilentWithProgress', 'Interactive', 'InstallLocation', 'Log',
                      'Upgrade', 'Custom', 'Repair'}
INSTALLER_FIELDS = {'Architecture', 'InstallerType', 'InstallerUrl', 'InstallerSha256', 'Scope',
                    'InstallModes', 'InstallerSwitches', 'UpgradeBehavior', 'ProductCode',
                    'InstallerLocale', 'Platform', 'MinimumOSVersion', 'Commands',
                    'AppsAndFeaturesEntries', 'ElevationRequirement', 'ReleaseDate'}
# Fields each manifest type requires, and the fields it may hold besides them.
REQUIRED = {
    'version': COMMON | {'DefaultLocale'},
    'installer': COMMON | {'Installers'},
    'defaultLocale': COMMON | {'PackageLocale', 'Publisher', 'PackageName', 'License',
                               'ShortDescription'},
}
OPTIONAL = {
    'version': set(),
    'installer': INSTALLER_FIELDS - {'Architecture', 'InstallerUrl', 'InstallerSha256'},
    'defaultLocale': {'PublisherUrl', 'PublisherSupportUrl', 'PrivacyUrl', 'Author', 'PackageUrl',
                      'LicenseUrl', 'Copyright', 'CopyrightUrl', 'Description', 'Moniker', 'Tags',
                      'ReleaseNotes', 'ReleaseNotesUrl'},
}
# Field -> (allowed values) or (pattern, what it must be), checked wherever the field appears.
FORMS = {
    'PackageIdentifier': (IDENTIFIER, 'a package identifier (Publisher.Package)'),
    'PackageVersion': (VERSION, 'a version of at most 128 characters'),
    'ManifestVersion': (MANIFEST_VERSION, 'a version of three numbers'),
    'DefaultLocale': (LOCALE, 'a BCP 47 locale'),
    'PackageLocale': (LOCALE, 'a BCP 47 locale'),
    'InstallerUrl': (URL, 'an http(s) address'),
    'InstallerSha256': (SHA256, 'a SHA-256 in 64 hexadecimal digits'),
    'PublisherUrl': (URL, 'an http(s) address'),
    'PackageUrl': (URL, 'an http(s) address'),
    'Architecture': {'x86', 'x64', 'arm', 'arm64', 'neutral'},
    'InstallerType': {'msix', 'msi', 'appx', 'exe', 'zip', 'inno', 'nullsoft', 'wix', 'burn',
                      'pwa', 'portable'},
    'Scope': {'user', 'machine'},
    'UpgradeBehavior': {'install', 'uninstallPrevious', 'deny'},
}
LENGTHS = {'Publisher': (2, 256), 'PackageName': (2, 256), 'License': (3, 512),
           'ShortDescription': (3, 256), 'ProductCode': (1, 255), 'Moniker': (1, 40)}


def check_fields(where, record, faults):
    for field, value in record.items():
        form = FORMS.get(field)
        if isinstance(form, set) and value not in form:
            faults.append(f'{where}: {field} is {value!r}, not one of {sorted(form)}')
        elif isinstance(form, tuple) and not (isinstance(value, str) and form[0].match(value)):
            faults.append(f'{where}: {field} is {value!r}, not {form[1]}')
        if field in LENGTHS:
            low, high = LENGTHS[field]
            if not isinstance(value, str) or not low <= len(value) <= high:
                faults.append(f'{where}: {field} must be text of {low} to {high} characters')


def check_winget(folder, faults):
    manifests = {}
    for name in sorted(os.listdir(folder)):
        where = f'winget {name}'
        if not name.endswith('.yaml'):
            faults.append(f'{where}: not a manifest (.yaml)')
            continue
        with open(os.path.join(folder, name), encoding='utf-8') as stream:
            text = stream.read()
        try:
            manifest = yaml.safe_load(text)
        except yaml.YAMLError as error:
            faults.append(f'{where}: not YAML: {error}')
            continue
        if not isinstance(manifest, dict):
            faults.append(f'{where}: not a mapping')
            continue
        kind = manifest.get('ManifestType')
        if kind not in REQUIRED:
            faults.append(f'{where}: ManifestType {kind!r} is not version, installer or '
                          'defaultLocale')
            continue
        if kind in manifests:
            faults.append(f'{where}: a second {kind} manifest')
        manifests[kind] = (name, manifest)
        for field in sorted(REQUIRED[kind] - manifest.keys()):
            faults.append(f'{where}: {field} is missing')
        for field in sorted(manifest.keys() - REQUIRED[kind] - OPTIONAL[kind]):
            faults.append(f'{where}: {field} is not a field of a {kind} manifest')
        check_fields(where, manifest, faults)
    for kind in REQUIRED:
        if kind not in manifests:
            faults.append(f'winget: no {kind} manifest in {folder}')
    if faults:
        return
    identifier = manifests['version'][1]['PackageIdentifier']
    for kind, (name, manifest) in manifests.items():
        for field in ('PackageIdentifier', 'PackageVersion', 'ManifestVersion'):
            if manifest[field] != manifests['version'][1][field]:
                faults.append(f'winget {name}: {field} differs from the version manifest\'s')
        suffix = {'version': '', 'installer': '.installer',
                  'defaultLocale': f'.locale.{manifest.get("PackageLocale")}'}[kind]
        if name != f'{identifier}{suffix}.yaml':
            faults.append(f'winget {name}: a {kind} manifest is named {identifier}{suffix}.yaml')
    if manifests['defaultLocale'][1]['PackageLocale'] != manifests['version'][1]['DefaultLocale']:
        faults.append('winget: the defaultLocale manifest is not for the DefaultLocale')
    if os.path.basename(os.path.normpath(folder)) != str(manifests['version'][1]['PackageVersion']):
        faults.append(f'winget: the set is in {folder}, not in a folder named for its version')
    installer = manifests['installer'][1]
    check_installers(installer, faults)


def check_installers(installer, faults):
    entries = installer['Installers']
    if not isinstance(entries, list) or not entries:
        faults.append('winget installer: Installers must list at least one installer')
        return
    for number, entry in enumerate(entries, 1):
        where = f'winget installer: installer {number}'
        if not isinstance(entry, dict):
            faults.append(f'{where}: not a mapping')
            continue
        for field in ('Architecture', 'InstallerUrl', 'InstallerSha256'):
            if field not in entry:
                faults.append(f'{where}: {field} is missing')
        if 'InstallerType' not in entry and 'InstallerType' not in installer:
            faults.append(f'{where}: InstallerType is missing')
        for field in sorted(entry.keys() - INSTALLER_FIELDS):
            faults.append(f'{where}: {field} is not a field of an installer')
        check_fields(where, entry, faults)
    modes = installer.get('InstallModes', [])
    if not isinstance(modes, list) or not set(modes) <= {'interactive', 'silent',
                                                         'silentWithProgress'}:
        faults.append(f'winget installer: InstallModes {modes!r} are not interactive, silent '
                      'or silentWithProgress')
    switches = installer.get('InstallerSwitches', {})
    if not isinstance(switches, dict) or not switches.keys() <= INSTALLER_SWITCHES:
        faults.append(f'winget installer: InstallerSwitches {switches!r} has unknown switches')


SCOOP_FIELDS = {'version', 'description', 'homepage', 'license', 'url', 'hash', 'extract_dir',
                'bin', 'architecture', 'notes', 'depends', 'shortcuts', 'persist', 'checkver',
                'autoupdate', 'env_add_path', 'env_set', 'pre_install', 'post_install',
                'installer', 'uninstaller', '##'}
SCOOP_ARCHITECTURES = {'32bit', '64bit', 'arm64'}
SCOOP_HASH = re.compile(r'^([a-fA-F0-9]{64}|sha256:[a-fA-F0-9]{64}|sha1:[a-fA-F0-9]{40}|'
                        r'sha512:[a-fA-F0-9]{128}|md5:[a-fA-F0-9]{32})$')


def as_list(value):
    return value if isinstance(value, list) else [value]


def check_scoop(path, faults):
    where = f'scoop {os.path.basename(path)}'
    try:
        with open(path, encoding='utf-8') as stream:
            manifest = json.load(stream)
    except (OSError, ValueError) as error:
        faults.append(f'{where}: not JSON: {error}')
        return []
    if not isinstance(manifest, dict):
        faults.append(f'{where}: not an object')
        return []
    for field in ('version', 'description', 'homepage', 'license'):
        if not isinstance(manifest.get(field), (str, dict)) or not manifest.get(field):
            faults.append(f'{where}: {field} is missing')
    for field in sorted(manifest.keys() - SCOOP_FIELDS):
        faults.append(f'{where}: {field} is not a field of a Scoop manifest')
    if not re.match(r'^[\w.\-+]+$', str(manifest.get('version', ''))):
        faults.append(f'{where}: version {manifest.get("version")!r} has characters a version '
                      'may not')
    if not URL.match(str(manifest.get('homepage', ''))):
        faults.append(f'{where}: homepage is not an http(s) address')
    downloads = [('', manifest)] if 'url' in manifest else []
    architectures = manifest.get('architecture', {})
    if not isinstance(architectures, dict) or not architectures.keys() <= SCOOP_ARCHITECTURES:
        faults.append(f'{where}: architecture holds other than 32bit, 64bit and arm64')
        architectures = {}
    downloads += [(f' {name}', entry) for name, entry in sorted(architectures.items())]
    if not downloads:
        faults.append(f'{where}: no url, neither for every architecture nor for one')
    pairs = []
    for name, entry in downloads:
        urls, hashes = as_list(entry.get('url')), as_list(entry.get('hash'))
        if len(urls) != len(hashes):
            faults.append(f'{where}{name}: {len(urls)} url and {len(hashes)} hash')
        for url, digest in zip(urls, hashes):
            if not isinstance(url, str) or not URL.match(url):
                faults.append(f'{where}{name}: url {url!r} is not an http(s) address')
            elif not isinstance(digest, str) or not SCOOP_HASH.match(digest):
                faults.append(f'{where}{name}: hash {digest!r} is not a SHA-256 (or a named hash)')
            else:
                pairs.append((url, digest.split(':')[-1]))
    bins = as_list(manifest.get('bin'))
    if not bins or not all(isinstance(item, (str, list)) and item for item in bins):
        faults.append(f'{where}: bin names no program')
    return pairs


def check_hashes(pairs, artifacts, faults):
    for url, digest in pairs:
        path = os.path.join(artifacts, url.rsplit('/', 1)[-1])
        if not os.path.isfile(path):
            faults.append(f'{url}: no such file in {artifacts}')
            continue
        with open(path, 'rb') as stream:
            actual = hashlib.sha256(stream.read()).hexdigest()
        if actual != digest.lower():
            faults.append(f'{url}: the manifest says {digest}, the file is {actual}')


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument('dist')
    dist = parser.parse_args().dist
    faults, pairs = [], []
    sets = sorted(os.path.join(dist, 'winget', identifier, version)
                  for identifier in listing(os.path.join(dist, 'winget'))
                  for version in listing(os.path.join(dist, 'winget', identifier)))
    scoops = [os.path.join(dist, 'scoop', name) for name in listing(os.path.join(dist, 'scoop'))]
    if not sets or not scoops:
        faults.append(f'{dist}: no winget manifest set and Scoop manifest')
    for folder in sets:
        before = len(faults)
        check_winget(folder, faults)
        if len(faults) == before:
            name = f'{os.path.basename(os.path.dirname(folder))}.installer.yaml'
            with open(os.path.join(folder, name), encoding='utf-8') as stream:
                for entry in yaml.safe_load(stream)['Installers']:
                    pairs.append((entry['InstallerUrl'], entry['InstallerSha256']))
    for path in scoops:
        pairs += check_scoop(path, faults)
    check_hashes(pairs, dist, faults)
    for fault in faults:
        print(fault)
    return 1 if faults else 0


def listing(folder):
    return sorted(os.listdir(folder)) if os.path.isdir(folder) else []


if __name__ == '__main__':
    sys.exit(main())
